/*
 * Feeds short temporary files to the password reader and checks both its verdict and the text it
 * leaves in the buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/user_io/user_io.h"

namespace {

TEST(Stream_Password, OneLineAPasswordWithoutItsLineEnd) {
  struct Case {
    const char* text;
    bool ok;
    std::string password;
  } cases[] = {
      {"secret\n", true, "secret"},
      {"with blanks \r\n", true, "with blanks "},
      {"last line without an end", true, "last line without an end"},
      {"\n", false, ""},
      {"", false, ""},
      {"12345678901234567890123456789012\n", true, "12345678901234567890123456789012"},
      // One more would be another password if it were cut.
      {"123456789012345678901234567890123\n", false, ""},
  };
  for (const Case& c : cases) {
    FILE* f = tmpfile();
    fputs(c.text, f);
    // Writing leaves the stream at its end; the read has to start at the front.
    rewind(f);
    // Zeroed, so that a refused case can be compared as an empty string.
    char buffer[kPassSize] = {};
    Stream_Password source(f);
    EXPECT_EQ(source.Get_Password(buffer, "prompt"), c.ok) << c.text;
    EXPECT_EQ(std::string(buffer), c.password) << c.text;
    fclose(f);
  }
}

}  // namespace
