#include "game/settings/sled_tuning.h"

#include <gtest/gtest.h>

namespace {

using Setter = void (SledTuning::*)(int32_t);
using Getter = int32_t (SledTuning::*)() const;

struct OptionCase {
  const char* name;
  Setter set;
  Getter get;
  int32_t count;
};

const OptionCase kOptions[] = {
    {"model", &SledTuning::setModel, &SledTuning::getModel, 3},
    {"lug height", &SledTuning::setLugHeight, &SledTuning::getLugHeight, 3},
    {"studs", &SledTuning::setStuds, &SledTuning::getStuds, 2},
    {"front couple", &SledTuning::setFrontCouple, &SledTuning::getFrontCouple, 3},
    {"stabilizer stiffness", &SledTuning::setStabilizerStiffness, &SledTuning::getStabilizerStiffness, 3},
    {"clutch", &SledTuning::setClutch, &SledTuning::getClutch, 3},
};

TEST(SledTuning, KeepsEachOptionWithinItsRange) {
  SledTuning tuning;
  for (const auto& option : kOptions) {
    for (int32_t value = 0; value < option.count; ++value) {
      (tuning.*option.set)(value);
      EXPECT_EQ((tuning.*option.get)(), value) << option.name;
    }
    for (int32_t value : {option.count, -1, 1000, INT32_MIN, INT32_MAX}) {
      (tuning.*option.set)(1);
      (tuning.*option.set)(value);
      EXPECT_EQ((tuning.*option.get)(), 0) << option.name << " " << value;
    }
  }
}

TEST(SledTuning, OptionsAreIndependent) {
  SledTuning tuning;
  tuning.setModel(2);
  tuning.setLugHeight(1);
  tuning.setStuds(1);
  tuning.setFrontCouple(2);
  tuning.setStabilizerStiffness(1);
  tuning.setClutch(2);
  EXPECT_EQ(tuning.getModel(), 2);
  EXPECT_EQ(tuning.getLugHeight(), 1);
  EXPECT_EQ(tuning.getStuds(), 1);
  EXPECT_EQ(tuning.getFrontCouple(), 2);
  EXPECT_EQ(tuning.getStabilizerStiffness(), 1);
  EXPECT_EQ(tuning.getClutch(), 2);
}

}  // namespace
