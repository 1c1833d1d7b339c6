#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnel"));
    QApplication::setOrganizationName(QStringLiteral("Tarnel"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarnel"));
    window.resize(1180, 760);
    window.setMinimumSize(720, 480);
    window.show();
    return QApplication::exec();
}
