// A category file made by hand, compact: it loads (a few hundred kB), but every place it names is
// written back with all its keys, and the file that would make is larger than a load reads. Group
// "big" holds one place with that many places below it; group "small" the places x and y, and the
// group bar stands on it.
#pragma once

#include <string>

inline std::string CompactCategoryFile()
{
    std::string text = "SUBM{caption='big';SUBM{caption='p';";
    for (int i = 0; i < 32000; ++i)
        text += "SUBM{;}s;";
    return text + "}p;}g1;SUBM{caption='small';SUBM{caption='x';}x;SUBM{caption='y';}y;}g2;tRow=0;r=1";
}
