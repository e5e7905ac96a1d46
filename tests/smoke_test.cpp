/*
 * A missing asset must give an empty optional, not an exception.
 */
#include <gtest/gtest.h>

#include "platform/base/assets.h"

TEST(Assets, MissingAssetReadsAsAbsent) {
    EXPECT_FALSE(ot::readTextAsset("no/such/file").has_value());
}
