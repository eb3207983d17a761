/*
 * Pins 0x81 as a Shift_JIS lead byte and 0xA0 as none.
 */
#include <gtest/gtest.h>

#include "platform/sjis.h"

TEST(SjisSmoke, lead_bytes_are_recognised) {
  EXPECT_TRUE(platform::sjis::is_lead_byte(0x81));
  EXPECT_FALSE(platform::sjis::is_lead_byte(0xA0));
}
