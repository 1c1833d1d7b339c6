#pragma once

#include "model/artefactitem.h"
#include "platform/cancellation.h"
#include "platform/toolpaths.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel {

// Reports the space Docker itself says it could give back, as up to four
// inspection-only artefacts (build cache, images, containers, volumes). It
// only asks the `docker` client; it never changes anything in Docker.
class DockerAdapter final {
public:
    struct Executable {
        QString program;
        QStringList leadingArguments;
        bool operator==(const Executable &) const = default;
    };

    explicit DockerAdapter(platform::DockerToolPaths paths = platform::dockerToolPaths());

    // The first executable candidate, else `env docker`, else none.
    std::optional<Executable> locateExecutable() const;

    // The client's standard output when it exits with status 0; none when
    // there is no client, it cannot start, fails, or the scan is cancelled
    // (a cancelled run kills the client instead of waiting for it).
    std::optional<QByteArray> run(const QStringList &arguments,
                                  const CancellationToken &cancellation = CancellationToken::never()) const;

    // True when `docker version` exits with status 0, whatever it prints.
    bool isAvailable(const CancellationToken &cancellation = CancellationToken::never()) const;

    // The items of `docker system df --format {{json .}}` output, in line order.
    static QList<ArtefactItem> makeItems(const QString &text);

    // "1.2GB" and the like, decimal units; none for anything unreadable, and
    // none for a figure that does not fit a signed 64-bit count.
    static std::optional<qint64> parseSize(const QString &text);

    // "12 objects reported by Docker." from a "TotalCount" text, or none.
    static std::optional<QString> countNote(const std::optional<QString> &text);

private:
    platform::DockerToolPaths m_paths;
};

} // namespace tarnel
