// Libraries opened on first use: a function is found in the library's own scope, and a
// library or function that is missing ends the program with its name, as the loader
// would at start, rather than a call through a null address.
#include <cstring>

#include <gtest/gtest.h>

#include "playback/engine/lazylibrary.h"

namespace {

using zengine::LazyLibraries;

TEST(LazyLibrary, AFunctionIsFoundInTheLibraryAndAMissingOneOrLibraryEndsTheProgramByName) {
  LazyLibraries libc("the C library", {"libc.so.6"});
  const auto length = reinterpret_cast<decltype(&std::strlen)>(libc.Resolve("strlen"));
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("sept"), 4u);

  EXPECT_DEATH(libc.Resolve("zovalis_no_such_function"), "the C library has no function zovalis_no_such_function");
  EXPECT_DEATH(
      {
        LazyLibraries missing("nothing", {"libzovalis-missing.so.0"});
        missing.Open();
      },
      "libzovalis-missing.so.0");
}

}  // namespace
