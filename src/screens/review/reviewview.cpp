#include "screens/review/reviewview.h"

#include "app/appstore.h"

using namespace Qt::StringLiterals;

namespace tarnel {

ReviewView::ReviewView(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(u"review-screen"_s);
}

} // namespace tarnel
