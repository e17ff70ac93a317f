#include "fuzz/CatalogueFuzzHarness.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

TEST(CatalogueFuzzReplay, EveryKeptAnswerIsReadWithinItsBoundsAndWritesBackUnchanged)
{
    kxtest::replayKeptFuzzInputs("fuzz_catalogue_answers", kxfuzz::checkCatalogueAnswer);
}
