#pragma once

#include "platform/gui/clipboardwriter.h"
#include "platform/gui/urlopener.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tarnel::testing {

// Keeps every link it is asked to open instead of starting a browser.
class RecordingUrlOpener final : public platform::UrlOpener {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};

// Keeps every text it is asked to put on the clipboard.
class RecordingClipboard final : public platform::ClipboardWriter {
public:
    void write(const QString &text) override { written.append(text); }
    QStringList written;
};

} // namespace tarnel::testing
