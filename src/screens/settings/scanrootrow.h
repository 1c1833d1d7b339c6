#pragma once

// One scan root: its folder's name over its path, and a button that removes
// it. On the Settings screen the row also says whether access is granted or
// offers to grant it again, and warns in the review colour while it cannot.

#include "config/scanroot.h"

#include <QWidget>

#include <functional>

namespace tarnel {

struct ScanRootRowContent;

class ScanRootRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanRootRow)
public:
    enum class Look {
        onboarding, // folder symbol, name, path, remove; on white at 3 %
        settings,   // the three states, "Access granted" or "Re-grant Access"
    };

    ScanRootRow(const ScanRoot &root, Look look, QWidget *parent = nullptr);

    const QUuid &rootID() const { return m_id; }

Q_SIGNALS:
    void removeRequested(const QUuid &id);
    void regrantRequested(const QUuid &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *accessState(const ScanRootRowContent &content);

    QUuid m_id;
    Look m_look;
};

} // namespace tarnel
