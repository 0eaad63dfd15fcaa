/*
 * Runs the scripted scenario through both engines at 44100 and 96000 Hz and compares the energy of
 * each window with stored tables, so that a change in the sound of either engine fails at a named
 * window and channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "dsp/reference/reference_engine.h"
#include "dsp/reverb_engine.h"
#include "fingerprint_scenario.h"

namespace lumeokit {
namespace {

#include "fixtures/engine_fingerprint.inc"

void expectFingerprint(std::span<const double> fixture, const std::vector<double>& energies) {
    // A size mismatch ends the function here, before the loop can index past the end of the
    // energies.
    ASSERT_EQ(energies.size(), fixture.size());
    for (std::size_t i = 0; i < fixture.size(); ++i) {
        // One part in 10^9 of the larger magnitude; the added 1e-18 keeps windows near zero from
        // needing exact equality.
        const double tolerance = 1e-9 * std::max(std::fabs(fixture[i]), std::fabs(energies[i])) + 1e-18;
        EXPECT_NEAR(energies[i], fixture[i], tolerance)
            << "window " << i / 2 << (i % 2 ? " right" : " left");
    }
}

// On every instruction set this processor offers.
TEST(SoundFingerprint, EngineOutputMatchesTheFixture) {
    for (InstructionSet set : offeredInstructionSets()) {
        SCOPED_TRACE(nameOf(set));
        expectFingerprint(kFingerprint44100, testing::fingerprintEnergies<ReverbEngine>(44100.0, set));
        expectFingerprint(kFingerprint96000, testing::fingerprintEnergies<ReverbEngine>(96000.0, set));
    }
}

TEST(SoundFingerprint, ReferenceEngineOutputMatchesTheFixture) {
    expectFingerprint(kFingerprint44100, testing::fingerprintEnergies<reference::ReverbEngine>(44100.0));
    expectFingerprint(kFingerprint96000, testing::fingerprintEnergies<reference::ReverbEngine>(96000.0));
}

}  // namespace
}  // namespace lumeokit
