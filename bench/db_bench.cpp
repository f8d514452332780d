// Fetch speed of the database layer against isql-fb on the same query and file.
// Usage: bench_db [rows] (default 1000000)
#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Resident memory of this process in kB, taken from the number after the label: "VmRSS:   12345
// kB" gives 12345. Answers 0 where the file cannot be opened or has no such line.
long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Run by both sides of the comparison. The reading loop counts on its four columns, so a change
// here must be made there too.
const char* kQuery = "SELECT ID, NOME, VALOR, DATA FROM BENCH";

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BENCH.FDB"));

    db::ConnectionParams params;
    params.database = path;
    db::Connection c(params);
    db::CreateOptions options;
    options.forcedWrites = false;
    c.createDatabase(options);
    c.execute("CREATE TABLE BENCH (ID INTEGER, NOME VARCHAR(60), VALOR NUMERIC(14,2), DATA DATE)");
    // The row count is bound as N rather than written into the text. Row 100 gets VALOR 137.00 and
    // DATA 2024-04-10.
    auto fill = c.prepare(
        QStringLiteral("EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 0; BEGIN "
                       "WHILE (I < N) DO BEGIN "
                       "INSERT INTO BENCH VALUES (:I, 'Fornecedor de materiais nº ' || :I, :I * 1.37, "
                       "DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01'));"
                       "I = I + 1; END END"),
        true);
    fill->bind(0, rows);
    fill->execute();
    std::printf("rows: %d\n", rows);

    // Through the layer: every column of every row converted to a value.
    const long rssBefore = rssKb();
    long rssPeak = rssBefore;
    QElapsedTimer t;
    // Started before the prepare, so the layer's time covers preparing, executing and fetching.
    t.start();
    auto s = c.prepare(QString::fromLatin1(kQuery));
    s->execute();
    qint64 count = 0;
    qint64 checksum = 0;
    while (s->next()) {
        for (int i = 0; i < 4; ++i) {
            const QVariant v = s->value(i);
            // No column is filled with null, so the checksum comes to four per row: 4000000 for
            // the default count.
            checksum += v.isNull() ? 0 : 1;
        }
        // Samples memory once every 65536 rows, to keep the reading of /proc out of most of the
        // loop. A million rows give 15 samples; fewer than 65536 give none and a printed growth of
        // 0.
        if ((++count & 0xFFFF) == 0) rssPeak = std::max(rssPeak, rssKb());
    }
    const double layerMs = t.nsecsElapsed() / 1e6;
    // The statement is released before its connection closes, and the connection closes before
    // isql-fb opens the same file.
    s.reset();
    c.disconnect();

    // The same query through isql-fb, its output thrown away.
    QFile script(dir.filePath(QStringLiteral("q.sql")));
    script.open(QIODevice::WriteOnly);
    script.write(QByteArray(kQuery) + ";\n");
    // Closing writes out the buffered query, which isql-fb then reads by file name.
    script.close();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    // From here the time includes starting the process and opening the database, which the layer's
    // time leaves out.
    t.restart();
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"),
                script.fileName(), path});
    // Waits without limit, as the default of 30 seconds could cut a long run short.
    isql.waitForFinished(-1);
    const double isqlMs = t.nsecsElapsed() / 1e6;

    std::printf("layer: %lld rows, %.0f ms (checksum %lld)\n", count, layerMs, checksum);
    std::printf("isql-fb: %.0f ms (exit %d)\n", isqlMs, isql.exitCode());
    std::printf("ratio layer/isql: %.2f\n", layerMs / isqlMs);
    std::printf("memory growth while streaming: %ld kB\n", rssPeak - rssBefore);
    return count == rows && isql.exitCode() == 0 ? 0 : 1;
}
