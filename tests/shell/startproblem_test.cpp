#include "shell/application.h"

#include "kits/ui/style.h"
#include "widgets/apptheme.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The box that says why a start from the desktop ended came up in Qt's light
// default look: it is shown before the window applies the application's.
TEST(StartProblem, TheMessageBoxHasTheApplicationsLookBeforeAnyWindow)
{
    const QPalette before = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    ASSERT_NE(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));

    const std::unique_ptr<QMessageBox> box = makeStartProblemBox(
        QStringLiteral("Remove <b>/tmp/x</b> and start again."));
    EXPECT_NE(qobject_cast<orv::ORVStyle *>(box->style()), nullptr);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button}) {
        EXPECT_EQ(box->palette().color(role), darkPalette().color(role)) << role;
    }
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("Remove <b>/tmp/x</b> and start again."));

    QApplication::setStyle(new orv::ORVStyle);
    QApplication::setPalette(before);
}

} // namespace
