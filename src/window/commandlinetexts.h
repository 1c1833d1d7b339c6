#pragma once

#include <QString>

namespace tarnel::platform {
class BundleInfo;
}

namespace tarnel {

// What --help prints.
QString commandLineHelpText();
// What --version prints: the product, its version and its build number,
// each as far as the bundle description has it.
QString commandLineVersionText(const platform::BundleInfo &bundle);
// What a command line that was not understood prints.
QString commandLineMistakeText(const QString &mistake);
// The mistake of an argument that is no option.
QString commandLineUnexpectedArgument(const QString &argument);

} // namespace tarnel
