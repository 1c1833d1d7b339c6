/*
 * Checks the tables that describe the settings against the rules for keys, row names and texts,
 * and then the store against the general table. The scan fields and the general fields are first
 * flattened into one list, so a key or title that clashes between the two tables shows up too. The
 * second part sets each general setting through its member pointer and counts the signals that
 * come back.
 */
#include "config/settingsstore.h"
#include "support/treebuilder.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::TreeBuilder;

namespace {

// What both kinds of field have in common; the defaults are what a general field, which has no
// category and no first run name, ends up with.
struct FieldFacts {
    QString key;
    SettingDisplay display;
    bool hasCategory = false;
    const char *firstRunObjectName = nullptr;
};

QList<FieldFacts> everyField()
{
    QList<FieldFacts> fields;
    forEachScanSettingField([&](const auto &field) {
        fields.append({field.keyText(), field.display, field.category != nullptr, field.firstRunObjectName});
    });
    for (const GeneralSettingField &field : generalSettingFields)
        fields.append({field.keyText(), field.display, false});
    return fields;
}

} // namespace

TEST(SettingFields, EveryShownSettingHasItsOwnRowNameATitleAndASentenceUnderIt)
{
    QSet<QString> keys;
    QSet<QString> objectNames;
    QSet<QString> firstRunObjectNames;
    QSet<QString> titles;
    for (const FieldFacts &field : everyField()) {
        SCOPED_TRACE(field.key.toStdString());
        EXPECT_FALSE(field.key.isEmpty());
        EXPECT_FALSE(keys.contains(field.key));
        keys.insert(field.key);
        // Its key has been checked by now; without a row, the name and text rules below do not
        // apply.
        if (field.display.place == SettingPlace::none) {
            EXPECT_EQ(field.display.objectName, nullptr) << "a setting Settings never shows names no row";
            continue;
        }
        ASSERT_NE(field.display.objectName, nullptr);
        const QString objectName = QString::fromLatin1(field.display.objectName);
        EXPECT_TRUE(objectName.startsWith(QLatin1String("setting-"))) << objectName.toStdString();
        EXPECT_FALSE(objectNames.contains(objectName)) << objectName.toStdString();
        objectNames.insert(objectName);
        // A developer location carries no texts of its own, so it must leave the loop before the
        // title checks, which would fail on its null title.
        if (field.hasCategory) {
            // The first run offers every developer location too.
            ASSERT_NE(field.firstRunObjectName, nullptr);
            const QString firstRunName = QString::fromLatin1(field.firstRunObjectName);
            EXPECT_TRUE(firstRunName.startsWith(QLatin1String("folder-step-"))) << firstRunName.toStdString();
            EXPECT_FALSE(firstRunObjectNames.contains(firstRunName)) << firstRunName.toStdString();
            firstRunObjectNames.insert(firstRunName);
            // The platform table's row says what a developer location shows.
            EXPECT_EQ(field.display.title, nullptr);
            EXPECT_EQ(field.display.detail, nullptr);
            EXPECT_EQ(field.display.place, SettingPlace::developerLocations);
            continue;
        }
        EXPECT_EQ(field.firstRunObjectName, nullptr);
        ASSERT_NE(field.display.title, nullptr);
        ASSERT_NE(field.display.detail, nullptr);
        const QString title = QString::fromUtf8(field.display.title);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_FALSE(titles.contains(title)) << title.toStdString();
        titles.insert(title);
        EXPECT_TRUE(QString::fromUtf8(field.display.detail).endsWith(u'.'));
    }
}

TEST(SettingFields, AStoreSettingOfItsOwnAnnouncesItsChangeOnceThroughBothSignals)
{
    TreeBuilder tree;
    SettingsStore store(tree.path(QStringLiteral("settings.json")));
    for (const GeneralSettingField &field : generalSettingFields) {
        SCOPED_TRACE(field.key);
        const bool before = store.generalSettings().*field.member;
        int own = 0;
        int general = 0;
        // Made anew for each field: its end cuts the connections, whose lambdas hold references to
        // this round's counters.
        QObject context;
        // A field may have no signal of its own; then only the general one is counted.
        if (field.changed)
            QObject::connect(&store, field.changed, &context, [&own] { ++own; });
        QObject::connect(&store, &SettingsStore::generalSettingsChanged, &context,
                         [&general, &field, before](const GeneralSettings &settings) {
                             ++general;
                             EXPECT_EQ(settings.*field.member, !before);
                         });
        // From false the calls set false, true, true: only the second changes the value, so each
        // signal fires once and not three times.
        store.setGeneralSetting(field.member, before);
        store.setGeneralSetting(field.member, !before);
        store.setGeneralSetting(field.member, !before);
        EXPECT_EQ(store.generalSettings().*field.member, !before);
        EXPECT_EQ(own, field.changed ? 1 : 0);
        EXPECT_EQ(general, 1);
    }
}
