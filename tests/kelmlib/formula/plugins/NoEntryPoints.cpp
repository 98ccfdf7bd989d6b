// A dynamic library that is no plug-in: it exports a function, but not the two entry points.
#include <cstdint>

#ifdef _WIN32
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PLUGIN_EXPORT int32_t NotAFormulaLibrary()
{
    return 1;
}
