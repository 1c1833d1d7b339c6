#pragma once

#include "kits/appkit/supportactions.h"

#include <QWidget>

namespace orv {

// The "Need help?" pane: one clickable row per support operation whose link
// or record exists, in a fixed order.
class ORVSupportView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVSupportView)
public:
    explicit ORVSupportView(ORVSupportActions actions, QWidget *parent = nullptr);

    const ORVSupportActions &actions() const { return m_actions; }

    // The row buttons are named "ORVSupportView.row." + the operation
    // ("openSupport", "openDocumentation", "openWebsite", "contactByEmail",
    // "copyDiagnostics", "openPrivacy", "openTerms").
    static QString rowObjectName(const QString &operation);

private:
    ORVSupportActions m_actions;
};

} // namespace orv
