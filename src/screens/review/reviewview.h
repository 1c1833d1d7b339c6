#pragma once

// The Review section: the current scan result as a clean plan, by safety
// level, with the selection controls and the drawer that asks for the clean.

#include <QWidget>

namespace tarnel {

class AppStore;

class ReviewView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewView)
public:
    explicit ReviewView(AppStore &store, QWidget *parent = nullptr);

private:
    AppStore &m_store;
};

} // namespace tarnel
