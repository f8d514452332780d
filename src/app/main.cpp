#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TCE/MS - ORDAX"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("TCE/MS - ORDAX"));
    window.showMaximized();
    return app.exec();
}
