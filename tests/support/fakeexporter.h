/*
 * Makes a FileExportHandler that records each call and then returns what the current answer
 * selects: a made-up path, an empty optional or an error. Nothing is written to disk.
 */
#pragma once

#include "app/exportactions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tarnel::testing {

// Stands in for the save panel: answers as told and remembers every export.
struct FakeExporter {
    enum class Answer { save, cancel, fail };
    Answer answer = Answer::save;
    QList<QPair<QByteArray, QString>> calls;

    // The handler captures this, so the exporter must outlive it and not move. A later change of
    // answer applies to the next call.
    FileExportHandler handler()
    {
        return [this](const QByteArray &bytes, const QString &name) -> Result<std::optional<QString>> {
            calls.append({bytes, name});
            switch (answer) {
            case Answer::save:
                return std::optional<QString>(QStringLiteral("/exports/") + name);
            case Answer::cancel:
                return std::optional<QString>();
            case Answer::fail:
                break;
            }
            return fail(QStringLiteral("The disk is full."));
        };
    }
};

} // namespace tarnel::testing
