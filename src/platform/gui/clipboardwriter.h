#pragma once

#include <QString>

namespace tarnel::platform {

// Puts a text on the clipboard.
class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;
    virtual void write(const QString &text) = 0;
};

// The system clipboard. The text replaces everything the clipboard held, so
// no earlier image or rich text lingers beside it.
class SystemClipboardWriter final : public ClipboardWriter {
public:
    void write(const QString &text) override;
};

} // namespace tarnel::platform
