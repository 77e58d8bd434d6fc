#pragma once

// The solver for many sections at once: sections in the lanes of the processor's vector
// registers, each lane bisecting a section of its own with the same IEEE operations as
// solveSection, so that every result is solveSection's to the last bit.

#include <cstdint>
#include <span>

#include "engine/code_profile.h"
#include "engine/moment_solver.h"
#include "engine/section_record.h"

namespace tbeam {

// What the passes run on: one section at a time, or sections in AVX2's lanes (4 to a
// register) or AVX-512's (8 to a register).
enum class SolverLanes { Scalar, Avx2, Avx512 };

// How many sections those lanes have in hand at once: 1, or four registers of lanes,
// whose passes the processor overlaps (16 with AVX2, 32 with AVX-512).
int sectionsAtOnce(SolverLanes lanes);

// The widest lanes this processor and its system run: Avx512 where it has AVX-512F,
// Avx2 where it has AVX2, Scalar on any other processor and in builds for other machines.
SolverLanes widestLanes();

struct LaneRun {
  SolverLanes lanes;  // what solved the sections
  // Rounds of passes: in each, every lane runs one pass, whether or not it still has a
  // section. With Scalar, the passes of all the sections.
  std::uint64_t rounds = 0;
};

// Solves sections[i] into results[i] for every i, exactly as solveSection(sections[i],
// profile) would one after another: the same results, and the same Mn, Cc, yc and
// failureCondition in each record. A lane whose section is done takes the next, so a
// section of a thousand passes holds back no other. results must be as many as
// sections; if they are not, only as many as the shorter holds are solved.
LaneRun solveSections(std::span<SectionRecord> sections, std::span<SolveResult> results,
                      const CodeProfile& profile = kProgramProfile);

// The same with at most these lanes: narrower ones where the processor lacks them.
LaneRun solveSections(std::span<SectionRecord> sections, std::span<SolveResult> results,
                      const CodeProfile& profile, SolverLanes lanes);

}  // namespace tbeam
