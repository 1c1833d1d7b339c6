#pragma once

#include <array>

namespace tarnel::testing {

// Seven folder names in Latin-1, none of them UTF-8: more than an issue line
// names one by one, so it also says "and 2 more".
inline constexpr std::array<const char *, 7> latin1FolderNames{"caf\xE9",
                                                               "na\xEFve",
                                                               "r\xE9sum\xE9",
                                                               "d\xE9j\xE0",
                                                               "fa\xE7"
                                                               "ade",
                                                               "\xFC"
                                                               "ber",
                                                               "pi\xF1"
                                                               "ata"};

} // namespace tarnel::testing
