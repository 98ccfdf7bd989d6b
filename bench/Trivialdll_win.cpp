// qlvn_trivialdll.dll: the baseline against which loading quillvane.dll is measured. A C++ DLL linked
// as quillvane.dll is (static libgcc, libstdc++ with exceptions, winpthread) and importing the same
// system DLLs, with no code of its own that runs when it loads.
#include "bench/Loadbaseline_win.h"

#include <mutex>
#include <stdexcept>
#include <string>

extern "C" __declspec(dllexport) int TrivialEntry(int value)
{
    // A lock, a string and an exception: the run time's parts that any C++ library brings along.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    try {
        if (value < 0)
            throw std::invalid_argument("negative");
        return int(std::to_string(value).size()) + loadbaseline::ReferenceSystemImports();
    } catch (const std::exception&) {
        return -1;
    }
}
