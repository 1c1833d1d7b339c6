#include "screens/review/reviewplan.h"

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

ArtefactItem itemAt(const QString &path, std::optional<QString> projectPath = std::nullopt,
                    std::optional<QString> repositoryPath = std::nullopt)
{
    ArtefactItem item;
    item.path = path;
    if (projectPath) {
        ProjectContext project;
        project.projectPath = *projectPath;
        project.repositoryPath = repositoryPath;
        item.project = project;
    }
    return item;
}

} // namespace

TEST(PlanListTexts, LocationTextIsRelativeToTheRootOnlyInsideIt)
{
    struct Case {
        const char *name;
        ArtefactItem item;
        QString location;
        QString folder;
    };
    const Case cases[] = {
        {"no project: the whole path", itemAt(u"/cache/pip"_s), u"/cache/pip"_s, QString()},
        {"inside the project", itemAt(u"/a/foo/node_modules"_s, u"/a/foo"_s), u"node_modules"_s, u"foo"_s},
        {"sibling sharing a prefix", itemAt(u"/a/foobar/x"_s, u"/a/foo"_s), u"x"_s, u"foo"_s},
        {"outside the root", itemAt(u"/b/build"_s, u"/a/foo"_s), u"build"_s, u"foo"_s},
        {"equal to the root", itemAt(u"/a/foo"_s, u"/a/foo"_s), u"foo"_s, u"foo"_s},
        {"root followed by slashes", itemAt(u"/a/foo//"_s, u"/a/foo"_s), u"foo"_s, u"foo"_s},
        {"doubled slash after the root", itemAt(u"/a/foo//dist"_s, u"/a/foo/"_s), u"dist"_s, u"foo"_s},
        {"relative to the repository", itemAt(u"/r/apps/web/.next"_s, u"/r/apps/web"_s, u"/r"_s), u"apps/web/.next"_s,
         u"r"_s},
        {"root is the file-system root", itemAt(u"/tmp/x"_s, u"/"_s), u"tmp/x"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(review::locationText(c.item), c.location);
        EXPECT_EQ(review::projectFolderName(c.item), c.folder);
    }
}
