// The version resources of Chanbase.dll and chanbase.exe as Explorer and
// installers read them: through version.dll, from the files beside this
// program. The numbers must be the public header's, so a version bump that
// forgets the resource fails here.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "chanbase/Chanbase.h"

namespace {

// Checks, for each file in a table of cases, the fixed and the textual part of its version
// resource against the header's version macros. Read copies the whole resource block into a
// Resource, and both the test body and Text query that block in memory. The queries hand back
// pointers into the block, so the Resource must outlive them, and ok has to be checked before the
// first query.
struct Resource {
  std::vector<char> data;
  bool ok = false;
};

Resource Read(const char* file) {
  Resource r;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  if (size == 0) return r;
  r.data.resize(size);
  r.ok = GetFileVersionInfoA(file, 0, size, r.data.data()) != 0;
  return r;
}

// Looks the name up in the string table for US English (0409) in Unicode (04B0). A missing or
// empty entry gives "(none)", so a comparison fails with readable text instead of reading through
// a null pointer.
std::string Text(Resource& r, const char* name) {
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
  char* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(r.data.data(), path.c_str(),
                      reinterpret_cast<void**>(&value), &length) ||
      length == 0)
    return "(none)";
  return std::string(value);
}

struct Case {
  const char* file;
  DWORD type;  // 1 a program, 2 a DLL
  const char* description_start;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file; }

class VersionResource : public testing::TestWithParam<Case> {};

TEST_P(VersionResource, CarriesTheHeadersVersionDescriptionAndLicence) {
  const Case& c = GetParam();
  Resource r = Read(c.file);
  ASSERT_TRUE(r.ok) << c.file << " has no version resource";

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(r.data.data(), "\\",
                             reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof *fixed);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each DWORD packs two 16-bit parts: 1.2.3 would give 0x00010002 here and 0x00030000 in low, so
  // the fourth part must be 0.
  const DWORD high = (CHANBASE_VERSION_MAJOR << 16) | CHANBASE_VERSION_MINOR;
  const DWORD low = CHANBASE_VERSION_PATCH << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, c.type);

  const std::string version = std::to_string(CHANBASE_VERSION_MAJOR) + "." +
                              std::to_string(CHANBASE_VERSION_MINOR) + "." +
                              std::to_string(CHANBASE_VERSION_PATCH);
  EXPECT_EQ(Text(r, "FileVersion"), version);
  EXPECT_EQ(Text(r, "ProductVersion"), version);
  EXPECT_EQ(Text(r, "ProductName"), "Chanbase");
  EXPECT_EQ(Text(r, "OriginalFilename"), c.file);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(Text(r, "FileDescription").rfind(c.description_start, 0), 0u)
      << Text(r, "FileDescription");
  EXPECT_NE(Text(r, "LegalCopyright").find("MIT"), std::string::npos)
      << Text(r, "LegalCopyright");
  EXPECT_NE(Text(r, "LegalCopyright").find("The Chanbase authors"),
            std::string::npos);
}

const Case kCases[] = {
    {"Chanbase.dll", 2, "Chanbase: "},
#ifdef CHANBASE_TEST_TOOL
    {"chanbase.exe", 1, "chanbase: "},
#endif
};

// The suffix comes from the file type, as test names may not contain the dot of a file name; two
// cases of one type would clash.
INSTANTIATE_TEST_SUITE_P(Files, VersionResource, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return param.param.type == 2 ? "Dll" : "Tool";
                         });

}  // namespace
