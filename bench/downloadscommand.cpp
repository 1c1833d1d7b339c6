/*
 * Scans one folder with the Downloads scanner and prints the counts, time and peak memory as
 * key=value lines. Anything but a single folder argument returns 2, and a failed scan returns 1.
 */
#include "downloadscommand.h"

#include "scancommand.h"

#include "base/paths.h"
#include "downloads/downloadsscanner.h"

#include <QElapsedTimer>

#include <cstdio>

int runDownloadsCommand(const QStringList &arguments)
{
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1String("--"))) {
        std::fputs("usage: tarnel-bench downloads DIR\n", stderr);
        return 2;
    }
    const QString root = tarnel::standardizedPath(arguments.first());
    tarnel::DownloadsScanner scanner(tarnel::systemClock());

    QElapsedTimer timer;
    timer.start();
    // Through the scanner's own thread, as the report controller asks for it.
    const tarnel::DownloadsScanResult result = scanner.scanDownloads(root).result();
    // result() above blocks until the scan has finished, so this is its full time. The copy groups
    // are asked for later and are not part of it.
    const qint64 elapsed = timer.elapsed();

    if (!result) {
        std::fprintf(stderr, "downloads: %s\n", qPrintable(tarnel::description(result.error())));
        return 1;
    }
    std::printf("items=%lld\nissues=%lld\ncopy_groups=%lld\nelapsed_ms=%lld\npeak_rss_kb=%ld\n",
                static_cast<long long>(result->items.size()), static_cast<long long>(result->issues.size()),
                static_cast<long long>(result->likelyCopyGroups().size()), static_cast<long long>(elapsed),
                peakResidentKilobytes());
    return 0;
}
