/*
 * Composes the texts that answer the command line. The functions only return strings;
 * answerCommandLine picks the stream and prints. The help, version and mistake texts end in a
 * newline because fputs adds none. commandLineUnexpectedArgument has none, as readCommandLine
 * stores its sentence as the mistake that commandLineMistakeText then frames.
 */
#include "window/commandlinetexts.h"

#include "platform/bundleinfo.h"
#include "platform/platformwords.h"

namespace tarnel {

QString commandLineHelpText()
{
    return QStringLiteral("Usage: tarnel [options]\n"
                          "\n"
                          "Tarnel shows where your disk space went and moves rebuildable\n"
                          "artefacts (build outputs, caches, dependencies) to %1.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     Show this help and exit.\n"
                          "  -v, --version  Show the version and exit.\n"
                          "\n"
                          "Qt's own options are accepted too, among them -platform <name>\n"
                          "and -style <style>.\n")
        .arg(platform::platformWords().theTrash);
}

QString commandLineVersionText(const platform::BundleInfo &bundle)
{
    const std::optional<QString> version = bundle.text(platform::bundlekeys::shortVersion);
    const std::optional<QString> build = bundle.text(platform::bundlekeys::buildNumber);
    // Version 1.2 and build 34 give "Tarnel 1.2 (build 34)"; a missing part is left out, down to
    // "Tarnel" alone.
    QString text = QStringLiteral("Tarnel");
    if (version)
        text += u' ' + *version;
    if (build)
        text += QStringLiteral(" (build %1)").arg(*build);
    return text + u'\n';
}

QString commandLineMistakeText(const QString &mistake)
{
    // The inserted text is not scanned again, so a % in what the user typed stays as it is.
    return QStringLiteral("tarnel: %1\nTry \"tarnel --help\" for the options.\n").arg(mistake);
}

QString commandLineUnexpectedArgument(const QString &argument)
{
    return QStringLiteral("Unexpected argument '%1': Tarnel takes no files or folders.").arg(argument);
}

} // namespace tarnel
