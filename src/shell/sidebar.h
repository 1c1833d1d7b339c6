#pragma once

#include "app/appsection.h"

#include <QWidget>

class QListWidget;

namespace tarnel {

// The left column: the product header and one row per section. A section is
// always selected; choosing a row announces it, and the owner answers with
// setSelectedSection once the store has taken it.
class Sidebar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sidebar)
public:
    static constexpr int minimumColumnWidth = 200;
    static constexpr int idealColumnWidth = 220;
    static constexpr int maximumColumnWidth = 260;

    explicit Sidebar(QWidget *parent = nullptr);

    AppSection selectedSection() const { return m_selected; }
    // Marks the row of `section` as selected, without announcing it.
    void setSelectedSection(AppSection section);

    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void sectionChosen(tarnel::AppSection section);

private:
    void rowChanged(int row);
    void markSelected();

    QListWidget *m_list = nullptr;
    AppSection m_selected = AppSection::overview;
    bool m_updating = false;
};

} // namespace tarnel
