#include "plugin/VantrelProcessor.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessorIdentity, FixedAnswersToTheHost) {
    VantrelProcessor processor;
    EXPECT_EQ(processor.getName(), "Vantrel");
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getProgramName(0), "Default");  // a nameless only program fails validation
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 0.5);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
}

}  // namespace
