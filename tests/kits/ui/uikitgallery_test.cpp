// Renders every component of the kit in each variant and state into PNG
// sheets under the build folder's gallery/, so the look can be checked by
// eye after a change. The test fails only when a sheet cannot be written.

#include "kits/ui/badge.h"
#include "kits/ui/brandviews.h"
#include "kits/ui/button.h"
#include "kits/ui/card.h"
#include "kits/ui/fields.h"
#include "kits/ui/fonts.h"
#include "kits/ui/listrow.h"
#include "kits/ui/orvemptystate.h"
#include "kits/ui/presenter.h"
#include "kits/ui/sectionheader.h"
#include "pixels.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

enum class State { normal, hover, pressed, focused, disabled };
// The order here is the order of the columns, left to right, in a sheet that names no states of
// its own.
constexpr State kAllStates[] = {State::normal, State::hover, State::pressed, State::focused, State::disabled};

QString stateName(State state)
{
    switch (state) {
    case State::normal:
        return QStringLiteral("normal");
    case State::hover:
        return QStringLiteral("hover");
    case State::pressed:
        return QStringLiteral("pressed");
    case State::focused:
        return QStringLiteral("focused");
    case State::disabled:
        return QStringLiteral("disabled");
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler that warns about unhandled enumerators can point out a state added later.
    return {};
}

// Picks the widget that receives the keyboard focus for a component. The two field types are asked
// for their inner input first, because the component around it is not where typing goes. Other
// components take the focus themselves if their policy allows any, then pass it to the first
// descendant reachable by Tab, and as a last resort the component itself is returned, so a badge
// or a plain card can still be given to setFocus.
QWidget *focusTarget(QWidget *widget)
{
    if (auto *search = qobject_cast<ORVSearchField *>(widget))
        return search->input();
    if (auto *field = qobject_cast<ORVTextField *>(widget))
        return field->input();
    if (widget->focusPolicy() != Qt::NoFocus)
        return widget;
    const auto children = widget->findChildren<QWidget *>();
    // The Tab bit is also part of StrongFocus and WheelFocus, so this passes over only children
    // with no focus or click focus.
    for (QWidget *child : children)
        if (child->focusPolicy() & Qt::TabFocus)
            return child;
    return widget;
}

// Finds the button to press: the component itself or its first button descendant. A component
// without one gives null, and callers must check for that.
QWidget *pressTarget(QWidget *widget)
{
    if (qobject_cast<QAbstractButton *>(widget))
        return widget;
    const auto buttons = widget->findChildren<QAbstractButton *>();
    return buttons.isEmpty() ? nullptr : buttons.first();
}

using Factory = std::function<QWidget *()>;

// One component in one state, on the kit's background with room around it
// for rings and outlines.
QImage renderState(const Factory &make, State state, QSize size)
{
    // The host lives on the stack and becomes the parent of the component through the layout, so
    // both are gone on return. The returned image is a copy of its own.
    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, ORVColors::background);
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(10, 10, 10, 10);
    QWidget *widget = make();
    // A default QSize is invalid, so a row without a size is left to the layout and the
    // component's own size hint.
    if (size.isValid())
        widget->setFixedSize(size);
    layout->addWidget(widget);
    host.show();
    // Focus only takes hold in an active window. The result of the wait is dropped, so where the
    // window never becomes active the cell costs up to a second and is still rendered.
    host.activateWindow();
    (void)QTest::qWaitForWindowActive(&host, 1000);
    // Take the initial focus away so only the focused column shows a ring.
    if (QWidget *focused = host.focusWidget())
        focused->clearFocus();

    // Remembers the button that is held down, so that it can be released after the grab.
    QWidget *pressed = nullptr;
    switch (state) {
    case State::normal:
        break;
    case State::hover:
        sendEnter(widget);
        // A component may contain the button that reacts to hovering, so that button gets its own
        // enter event. When the component is the button, the check keeps it from getting a second
        // one.
        if (QWidget *target = pressTarget(widget); target && target != widget)
            sendEnter(target);
        break;
    case State::pressed:
        // The pointer enters before it presses, as it would with a real mouse. A component without
        // a button gets no press and so shows what the enter event alone brings.
        sendEnter(widget);
        pressed = pressTarget(widget);
        if (pressed)
            QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->rect().center());
        break;
    case State::focused:
        // The Tab reason marks this as keyboard focus; a ring reserved for the keyboard would not
        // appear with a mouse reason.
        focusTarget(widget)->setFocus(Qt::TabFocusReason);
        break;
    case State::disabled:
        widget->setEnabled(false);
        break;
    }
    // Delivers pending events, such as posted layout requests, so that the grab shows the state
    // just set.
    QCoreApplication::processEvents();
    const QImage image = host.grab().toImage();
    // The release must come after the grab, or the picture would show the button up again. It also
    // balances the press before the host destroys the button.
    if (pressed)
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->rect().center());
    return image;
}

// One line of a sheet. The factory is called once for each state, so it must return a new widget
// without a parent each time; the host in renderState takes it over.
struct Row {
    QString title;
    Factory make;
    QSize size = QSize();
};

// Where a picture of the gallery goes: a name of its own at scale 2, so the
// run at each scale leaves its own pictures to compare.
QString galleryPath(const QString &name)
{
    const qreal ratio = qGuiApp->devicePixelRatio();
    const QString scale = qFuzzyCompare(ratio, 1.0) ? QString() : QStringLiteral("@%1x").arg(ratio);
    return QDir(QStringLiteral(TARNEL_GALLERY_DIR)).filePath(name + scale + QStringLiteral(".png"));
}

// A sheet: one row per variant, one column per state, with captions. Laid
// out in points and as sharp as the cells, whose grabs hold the device's
// pixels.
bool writeSheet(const QString &name, const QList<Row> &rows,
                const QList<State> &states = QList<State>(std::begin(kAllStates), std::end(kAllStates)))
{
    // All cells are rendered before the sheet exists, because its size depends on the widest cell
    // and on the tallest cell of each row. cells, rowHeights and rows share the same row index.
    QList<QList<QImage>> cells;
    QList<int> rowHeights;
    int cellWidth = 0;
    qreal ratio = 1;
    for (const Row &row : rows) {
        QList<QImage> line;
        int rowHeight = 0;
        for (State state : states) {
            line << renderState(row.make, state, row.size);
            // Grabs are measured in points: one of 240 by 64 pixels at ratio 2 counts as 120 by
            // 32.
            const QSize points = line.last().deviceIndependentSize().toSize();
            cellWidth = std::max(cellWidth, points.width());
            rowHeight = std::max(rowHeight, points.height());
            // The last cell rendered sets the ratio for the whole sheet; without any cells it
            // stays 1.
            ratio = line.last().devicePixelRatio();
        }
        cells << line;
        rowHeights << rowHeight;
    }
    const int captionWidth = 170;
    const int captionHeight = 22;
    const int gap = 6;
    int sheetHeight = captionHeight;
    for (int height : std::as_const(rowHeights))
        sheetHeight += height + gap;
    // Measures are added up in points and scaled to pixels at the end. With five states and cells
    // 120 wide, the width is 170 + 5 * 126 = 800 points, or 1600 pixels at ratio 2.
    QImage sheet(QSize(captionWidth + int(states.size()) * (cellWidth + gap), sheetHeight) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter begins, so that all coordinates below are points and the cells land
    // at their own size.
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(ORVColors::panel);
    QPainter painter(&sheet);
    painter.setFont(ORVFonts::caption());
    painter.setPen(ORVColors::textSecondary);
    // Captions and cells compute their left edge with the same expression, which keeps them
    // aligned; a change to one needs the same change to the other.
    for (int column = 0; column < states.size(); ++column)
        painter.drawText(QRect(captionWidth + column * (cellWidth + gap), 0, cellWidth, captionHeight), Qt::AlignCenter,
                         stateName(states[column]));
    int top = captionHeight;
    for (int r = 0; r < rows.size(); ++r) {
        // The caption is 158 wide, 6 clear of the edge on both sides, and wraps within the height
        // of its row.
        painter.drawText(QRect(6, top, captionWidth - 12, rowHeights[r]),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, rows[r].title);
        // Cells sit at the top left of their slot, so a smaller one leaves the panel colour
        // showing beside it.
        for (int column = 0; column < states.size(); ++column)
            painter.drawImage(QPoint(captionWidth + column * (cellWidth + gap), top), cells[r][column]);
        top += rowHeights[r] + gap;
    }
    painter.end();
    // False when the picture could not be saved, which is what the tests check.
    return sheet.save(galleryPath(name));
}

// Makes a label in the kit's body font for use as content. Plain text keeps Qt from reading a
// value as markup. The label has no parent yet, so the component it is handed to has to take it
// over.
QLabel *text(const QString &value, const QColor &color = ORVColors::textPrimary)
{
    auto *label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ORVFonts::bodyText());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Prepares the output folder and the brand before each sheet, so every gallery test draws with the
// same accent and has an origin text for the note cards.
class Gallery : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so nothing is rendered
        // without a folder to write to. An existing folder counts as success.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(TARNEL_GALLERY_DIR)));
        // The gallery shows the application's own brand.
        registerTarnelBrand(QStringLiteral("Made for developers who keep too many checkouts."));
    }
};

} // namespace

TEST_F(Gallery, Buttons)
{
    // Four variants in three sizes give twelve rows, and the symbol button below makes thirteen,
    // each drawn in five states.
    QList<Row> rows;
    const std::pair<ORVButtonVariant, const char *> variants[] = {{ORVButtonVariant::primary, "primary"},
                                                                  {ORVButtonVariant::secondary, "secondary"},
                                                                  {ORVButtonVariant::ghost, "ghost"},
                                                                  {ORVButtonVariant::danger, "danger"}};
    const std::pair<ORVButtonSize, const char *> sizes[] = {
        {ORVButtonSize::sm, "sm"}, {ORVButtonSize::md, "md"}, {ORVButtonSize::lg, "lg"}};
    for (const auto &[variant, variantName] : variants) {
        for (const auto &[size, sizeName] : sizes) {
            // The factory captures plain copies by value. It runs in writeSheet, long after the
            // loop variables are gone, so a reference to them would dangle.
            const ORVButtonVariant v = variant;
            const ORVButtonSize s = size;
            rows << Row{QStringLiteral("%1 %2").arg(QLatin1StringView(variantName), QLatin1StringView(sizeName)),
                        [v, s] { return new ORVButton(v, s, QStringLiteral("Move to Trash")); }};
        }
    }
    rows << Row{QStringLiteral("secondary md with symbol"), [] {
                    auto *button = new ORVButton(ORVButtonVariant::secondary, ORVButtonSize::md,
                                                 QStringLiteral("Reveal in Trash"));
                    button->setSymbol(QStringLiteral("trash"));
                    return button;
                }};
    EXPECT_TRUE(writeSheet(QStringLiteral("button"), rows));
}

TEST_F(Gallery, BadgesAndCards)
{
    QList<Row> badges;
    const std::pair<ORVBadgeVariant, const char *> variants[] = {{ORVBadgeVariant::neutral, "neutral"},
                                                                 {ORVBadgeVariant::accent, "accent"},
                                                                 {ORVBadgeVariant::success, "success"},
                                                                 {ORVBadgeVariant::warning, "warning"},
                                                                 {ORVBadgeVariant::danger, "danger"}};
    for (const auto &[variant, name] : variants) {
        const ORVBadgeVariant v = variant;
        // Converted to QString at once, since the Row keeps its own title, and the variant is
        // captured by value for the later calls.
        badges << Row{QLatin1StringView(name), [v] { return new ORVBadge(QStringLiteral("Update available"), v); }};
    }
    EXPECT_TRUE(writeSheet(QStringLiteral("badge"), badges));

    // The first two cards have the same content and size and differ only in the hover flag, so
    // their hover cells can be compared directly.
    QList<Row> cards;
    cards << Row{QStringLiteral("padding 16, hover off"),
                 [] { return new ORVCard(ORVSpacing::lg, false, text(QStringLiteral("Derived data\n12.4 GB"))); },
                 QSize(220, 90)};
    cards << Row{QStringLiteral("padding 16, hover on"),
                 [] { return new ORVCard(ORVSpacing::lg, true, text(QStringLiteral("Derived data\n12.4 GB"))); },
                 QSize(220, 90)};
    cards << Row{QStringLiteral("padding 0 (content clipped)"),
                 [] {
                     // An empty label filled with a strong colour and no padding reaches the
                     // card's edges, which makes it visible whether the content is cut to the
                     // card's outline.
                     auto *fill = new QLabel;
                     fill->setAutoFillBackground(true);
                     QPalette palette = fill->palette();
                     palette.setColor(QPalette::Window, ORVColors::danger);
                     fill->setPalette(palette);
                     return new ORVCard(0, false, fill);
                 },
                 QSize(220, 90)};
    EXPECT_TRUE(writeSheet(QStringLiteral("card"), cards));
}

TEST_F(Gallery, RowsAndHeaders)
{
    QList<Row> rows;
    // This row is given 45 points, one more than the row height of 44, while the one without a
    // separator below gets exactly 44.
    rows << Row{QStringLiteral("height 44, separator"),
                [] {
                    auto *row = new ORVListRow(44, true);
                    row->addContent(text(QStringLiteral("Open Support")));
                    row->addStretch();
                    row->addContent(new ORVBadge(QStringLiteral("Mail"), ORVBadgeVariant::neutral));
                    return row;
                },
                QSize(320, 45)};
    rows << Row{QStringLiteral("height 44, no separator"),
                [] {
                    auto *row = new ORVListRow(44, false);
                    row->addContent(text(QStringLiteral("Open Website")));
                    row->addStretch();
                    return row;
                },
                QSize(320, 44)};
    // The same header is drawn with and without an action at one size, so that the effect of the
    // action stands out.
    rows << Row{QStringLiteral("section header with action"),
                [] {
                    return new ORVSectionHeader(QStringLiteral("DIAGNOSTICS"),
                                                ORVSectionHeader::Action{QStringLiteral("Copy")});
                },
                QSize(320, 20)};
    rows << Row{QStringLiteral("section header"), [] { return new ORVSectionHeader(QStringLiteral("UPDATES")); },
                QSize(320, 20)};
    EXPECT_TRUE(writeSheet(QStringLiteral("listrow-sectionheader"), rows));
}

TEST_F(Gallery, Fields)
{
    QList<Row> rows;
    // An empty field and one with text are separate rows, because the placeholder shows only while
    // there is no text.
    rows << Row{QStringLiteral("search, empty"), [] { return new ORVSearchField(QStringLiteral("Search artefacts")); },
                QSize(300, 32)};
    rows << Row{QStringLiteral("search, with text"),
                [] {
                    auto *field = new ORVSearchField(QStringLiteral("Search artefacts"));
                    field->setText(QStringLiteral("node_modules"));
                    return field;
                },
                QSize(300, 32)};
    // The optional arguments are label, placeholder and error, in that order. The fixed heights
    // grow with the parts present: 32 for the bare field, 60 with a label and 80 with a label and
    // an error.
    rows << Row{QStringLiteral("text field, label + placeholder"),
                [] { return new ORVTextField(QStringLiteral("FOLDER"), QStringLiteral("~/Developer"), std::nullopt); },
                QSize(300, 60)};
    rows << Row{QStringLiteral("text field, error"),
                [] {
                    auto *field = new ORVTextField(QStringLiteral("PATTERN"), QStringLiteral("**/build"),
                                                   QStringLiteral("The pattern matches nothing."));
                    field->setText(QStringLiteral("**/bulid"));
                    return field;
                },
                QSize(300, 80)};
    rows << Row{QStringLiteral("text field, bare"),
                [] { return new ORVTextField(std::nullopt, std::nullopt, std::nullopt); }, QSize(300, 32)};
    EXPECT_TRUE(writeSheet(QStringLiteral("fields"), rows));
}

TEST_F(Gallery, EmptyState)
{
    QList<Row> rows;
    rows << Row{QStringLiteral("symbol, title, body, action"),
                [] {
                    return new ORVEmptyState(
                        QStringLiteral("tray"), QStringLiteral("No reports yet"),
                        QStringLiteral("Turn on the Downloads report in Settings to see installers, "
                                       "archives and likely copies here."),
                        ORVEmptyState::Action{QStringLiteral("Open Settings")});
                },
                QSize(420, 300)};
    // Symbol, body and action are all absent here, which shows how the title sits when nothing
    // else takes up room.
    rows << Row{
        QStringLiteral("title only"),
        [] { return new ORVEmptyState(std::nullopt, QStringLiteral("Nothing to show"), std::nullopt, std::nullopt); },
        QSize(420, 120)};
    EXPECT_TRUE(writeSheet(QStringLiteral("emptystate"), rows));
}

TEST_F(Gallery, BrandViews)
{
    // Only one column is drawn, by replacing writeSheet's default list of all five states.
    const QList<State> normal{State::normal};
    QList<Row> rows;
    // This row and the next give no size, so the views are drawn at the size the layout finds for
    // them.
    rows << Row{QStringLiteral("brand header"), [] { return new ORVBrandHeader(true); }};
    rows << Row{QStringLiteral("heritage tile 120"), [] { return new ORVHeritageIllustration(120); }};
    rows << Row{QStringLiteral("note card, 480 wide"),
                [] {
                    // The pack is read when the card is made, so the card follows the brand
                    // registered in SetUp. A pack without an origin text would give an empty
                    // string here.
                    const ORVBrandPack pack = ORVBrandPack::current();
                    return new ORVLocalNoteCard(pack.originTitle, pack.originText.value_or(QString()), pack.rootsText,
                                                true);
                },
                QSize(480, 200)};
    // The same card at a larger width, to compare how its contents spread out.
    rows << Row{QStringLiteral("note card, 640 wide"),
                [] {
                    const ORVBrandPack pack = ORVBrandPack::current();
                    return new ORVLocalNoteCard(pack.originTitle, pack.originText.value_or(QString()), pack.rootsText,
                                                true);
                },
                QSize(640, 220)};
    EXPECT_TRUE(writeSheet(QStringLiteral("brandviews"), rows, normal));
}

TEST_F(Gallery, PresenterWindows)
{
    // Overrides only the name, so everything else about the identity comes from the base class.
    struct Identity final : ORVSatelliteIdentity {
        QString displayName() const override { return QStringLiteral("Tarnel"); }
    };
    ORVSatelliteWindowPresenter presenter;
    presenter.openAbout(Identity());
    QWidget *about = presenter.window(QStringLiteral("about"));
    // Fatal, because the window is dereferenced right after; a presenter without an about window
    // ends the test here.
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->grab().save(galleryPath(QStringLiteral("presenter-about"))));

    // The copy has to succeed before the panel is asked for, since the panel fetched below is the
    // one that reports it.
    ASSERT_TRUE(presenter.copyDiagnostics({QStringLiteral("Tarnel 0.1.0")}));
    QWidget *panel = presenter.copiedPanel();
    ASSERT_NE(panel, nullptr);
    // The panel is translucent around its card; show it on the background.
    const qreal ratio = panel->devicePixelRatio();
    // The image is allocated in device pixels and then told its ratio, so the panel is rendered at
    // full sharpness and keeps its size in points.
    QImage image(panel->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ORVColors::background);
    // Passing DrawChildren alone leaves out the panel's own window background, which render would
    // draw by default, so the colour filled in above stays visible around the card.
    panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(image.save(galleryPath(QStringLiteral("presenter-copied"))));
}
