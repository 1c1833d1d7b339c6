// A second process for the scan history's tests: records scans into one
// history file as another copy of the application would, and prints the id
// of each record it saw recorded, one a line.
//
//     tarnel_history_recorder FILE COUNT

#include "session/scanhistorystore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace tarnel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool countRead = false;
    const int count = arguments.size() == 3 ? arguments.at(2).toInt(&countRead) : 0;
    if (!countRead || count < 1) {
        std::fputs("usage: tarnel_history_recorder FILE COUNT\n", stderr);
        return 2;
    }
    const ScanHistoryStore store(arguments.at(1));
    for (int i = 0; i < count; ++i) {
        ScanHistoryRecord record;
        record.id = QUuid::createUuid();
        record.capturedAt = QDateTime::currentDateTimeUtc();
        record.configurationFingerprint = QString(64, QLatin1Char('a'));
        record.isTotalComparable = true;
        // Enough repositories that a read, change and write takes a while,
        // as a real history's does, and two of them overlap.
        for (int project = 0; project < 400; ++project) {
            const QString id = QStringLiteral("%1").arg(project, 64, 10, QLatin1Char('0'));
            record.projects.append(
                ScanHistoryProject{id, QStringLiteral("repository-%1").arg(project), 1000 + i, true});
            record.totalDetectedBytes += 1000 + i;
        }
        const Result<ScanHistoryMatch> recorded = store.recordScanNow(record);
        if (!recorded) {
            std::fprintf(stderr, "%s\n", qPrintable(recorded.error()));
            return 1;
        }
        std::printf("%s\n", qPrintable(record.id.toString(QUuid::WithoutBraces)));
        std::fflush(stdout);
    }
    return 0;
}
