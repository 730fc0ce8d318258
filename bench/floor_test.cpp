#include "floor.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

std::string recordsNamed(std::initializer_list<const char*> names) {
  std::string file;
  for (const char* name : names) {
    file += recordBytes({name, "TAG", 200});
  }
  return file;
}

// The floor is the reference every QuillSet search is checked against, so it must get the
// known answer itself: order by hub entry, then by record; partial and case-different names.
TEST(BenchFloor, SearchFindsEachEntrysRecordsInOrder) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", recordsNamed({"Main Board", "General Chat", "Programmers Corner",
                                               "General Chat Archive", "SYSOPS ONLY"}));
  directory.write("RIVULET",
                  "RIVULET\r\nRiverbank BBS, hub node\r\n1,General Chat,101,GENERAL\r\n"
                  "0,Sysops Only,102,SYSOPS\r\n1,Programmers Corner,103,CODING\r\n");
  std::size_t found = floorSearch(directory.path(), "RIVULET", directory.pathOf("out"));
  EXPECT_EQ(found, 3u);
  EXPECT_EQ(directory.read("out"), "CONF= 2,101\r\nCONF= 4,101\r\nCONF= 3,103\r\n");
}

TEST(BenchFloor, SearchOfAnEmptyFileFindsNothing) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", "");
  directory.write("RIVULET", "R\r\nT\r\n1,General Chat,101,GENERAL\r\n");
  EXPECT_EQ(floorSearch(directory.path(), "RIVULET", directory.pathOf("out")), 0u);
  EXPECT_EQ(directory.read("out"), "");
}

TEST(BenchFloor, ReviewBacksUpByteForByteAndCountsRecords) {
  TemporaryBbs directory;
  // More than one block, and not a whole number of blocks.
  std::string file;
  for (int i = 0; i < 9000; ++i) file += recordsNamed({i % 2 ? "Odd" : "Even"});
  directory.write("SFMCONF.DAT", file);
  EXPECT_EQ(floorReview(directory.path(), directory.pathOf("backup")), 9000u);
  EXPECT_EQ(directory.read("backup"), file);
}

TEST(BenchFloor, ConfLinesKeepOnlyConfLines) {
  EXPECT_EQ(confLines("; head\r\nCONF= 2,101\r\nSYSOP=CONF=\r\nCONF= 3,7\r\nANSI=ALL\r\n"),
            "CONF= 2,101\r\nCONF= 3,7\r\n");
  EXPECT_EQ(confLines("ANSI=ALL\r\n"), "");
  EXPECT_EQ(confLines("CONF= 1,1"), "CONF= 1,1");
}

}  // namespace
}  // namespace quillset::test
