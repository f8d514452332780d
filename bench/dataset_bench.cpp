// Client dataset benchmark: fill from a query, filter, locate, XML and binary files.
// Usage: bench_dataset [rows]   (default 200000)

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Wall time of one call, in fractional milliseconds: 1,500,000 ns gives 1.5, so steps far shorter
// than a millisecond still show a figure.
double timeMs(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Keeps the shortest of the runs, which drops the noise of a cold start. The 1e300 start loses to
// any real time, so the first run replaces it. Since f is called several times, it has to leave
// things so that it can be repeated.
double best(int runs, const std::function<void()>& f) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) b = std::min(b, timeMs(f));
    return b;
}

// Shared by the raw fetch and the dataset's fill, so that their ratio compares the same rows,
// columns and order.
const char* kSelect = "SELECT ID, CONTA, TIPO, NIVEL, VALOR, DATAE, NOME FROM BENCH ORDER BY ID";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number, zero and negative counts all become 1 row.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    QTemporaryDir dir;
    db::Connection conn;
    conn.params().database = dir.filePath(QStringLiteral("BENCH.FDB"));
    db::CreateOptions opt;
    opt.forcedWrites = false;
    conn.createDatabase(opt);
    conn.execute(
        "CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, CONTA VARCHAR(12), TIPO CHAR(3), NIVEL "
        "INTEGER, "
        "VALOR NUMERIC(15,2), DATAE DATE, NOME VARCHAR(60))");
    // The loop runs inside the server, so no row crosses the client while filling. Values follow
    // from the row number: row 101 gets CONTA 000000000101, TIPO SAI, NIVEL 3 and VALOR 1.01.
    const double tInsert = timeMs([&] {
        auto st = conn.prepare(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO BENCH VALUES (:I, LPAD(:I, 12, '0'), IIF(MOD(:I, 2) = 0, 'ENT', 'SAI'), "
                "MOD(:I, 7), MOD(:I, 100000) / 100.0, DATEADD(MOD(:I, 365) DAY TO DATE '2014-01-01'), "
                "'Nome da conta número ' || :I); I = I + 1; END END")
                .arg(rows),
            true);
        st->execute();
    });

    // Raw fetch through the db layer: every value of every row read into a QVariant.
    qint64 sink = 0;
    const double tRaw = best(3, [&] {
        auto st = conn.prepare(QString::fromLatin1(kSelect));
        st->execute();
        const int n = st->columnCount();
        while (st->next())
            for (int c = 0; c < n; ++c) {
                QVariant v = st->value(c);
                // Counting the valid values uses each one read; the total also enters the exit
                // code.
                sink += v.isValid();
            }
    });

    ds::SqlProvider provider(conn);
    ds::ClientDataset cds(QStringLiteral("CdsBench"));
    cds.setProvider(&provider);
    cds.setCommandText(QString::fromLatin1(kSelect));
    // Closing first makes each of the three runs start from a closed dataset.
    const double tFill = best(3, [&] {
        cds.close();
        cds.open();
    });

    int filtered = 0;
    // The count is read inside the timing, so that filtering put off until the rows are asked for
    // is measured too.
    const double tFilter = timeMs([&] {
        cds.setFilter(QStringLiteral("TIPO = 'ENT' AND VALOR > 500 AND DATAE >= '01/06/2014'"));
        cds.setFiltered(true);
        filtered = cds.recordCount();
    });
    // The searches below need every row: with 200000 rows the first target is 199999, an odd row
    // of TIPO SAI that the filter hides.
    cds.setFiltered(false);

    // The targets lie near the end in ID order, from 000000199999 back by sevens to 000000199936
    // by default, so a search from the top crosses nearly all the rows. Below 64 rows the last
    // targets turn negative and match nothing.
    const double tLocate =
        timeMs([&] {
            for (int i = 0; i < 10; ++i)
                cds.locate(QStringLiteral("CONTA"),
                           QStringLiteral("%1").arg(rows - 1 - i * 7, 12, 10, QLatin1Char('0')));
        }) /
        10.0;
    const double tIndex = timeMs([&] { cds.setIndexFieldNames(QStringLiteral("NIVEL;VALOR")); });
    // Needs the index set just above. Each key gives only NIVEL, the first of its two fields, and
    // cycles through 0 to 6, the values that MOD(:I, 7) produces.
    const double tFindKey = timeMs([&] {
                                for (int i = 0; i < 1000; ++i) cds.findKey({i % 7});
                            }) /
                            1000.0;
    cds.setIndexFieldNames(QString());
    const double tSum = timeMs([&] { sink += cds.sum(QStringLiteral("VALOR")).isValid(); });

    QByteArray xml, bin;
    const double tSaveXml = timeMs([&] { xml = cds.saveToBytes(ds::PacketFormat::Xml); });
    const double tSaveBin = timeMs([&] { bin = cds.saveToBytes(ds::PacketFormat::Binary); });
    ds::ClientDataset back;
    const double tLoadXml = timeMs([&] { back.loadFromBytes(xml, QStringLiteral("bench.xml")); });
    // Goes into the same dataset as the XML load, so the row count checked at the exit is the one
    // after this load.
    const double tLoadBin = timeMs([&] { back.loadFromBytes(bin, QStringLiteral("bench.bin")); });

    std::printf("rows                      %d (insert %.0f ms)\n", rows, tInsert);
    std::printf("raw fetch (db layer)      %8.1f ms\n", tRaw);
    std::printf("fill from query           %8.1f ms\n", tFill);
    // The target is only printed; missing it does not change the exit code.
    std::printf("fill / raw fetch          %8.2f  (target <= 1.5)\n", tFill / tRaw);
    std::printf("filter                    %8.1f ms  (%d rows pass)\n", tFilter, filtered);
    std::printf("locate (one, by text)     %8.2f ms\n", tLocate);
    std::printf("index NIVEL;VALOR         %8.1f ms\n", tIndex);
    std::printf("findKey                   %8.4f ms\n", tFindKey);
    std::printf("sum                       %8.1f ms\n", tSum);
    std::printf("save XML                  %8.1f ms  (%lld bytes)\n", tSaveXml, qlonglong(xml.size()));
    std::printf("load XML                  %8.1f ms\n", tLoadXml);
    std::printf("save binary               %8.1f ms  (%lld bytes)\n", tSaveBin, qlonglong(bin.size()));
    std::printf("load binary               %8.1f ms\n", tLoadBin);
    conn.disconnect();
    return back.recordCount() == rows && sink > 0 ? 0 : 1;
}
