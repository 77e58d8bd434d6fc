#include "defaults/defaults_file.h"

namespace tbeam {

LoadResult bacaData(SectionRecord&, const std::filesystem::path&) {
  return {LoadStatus::Missing, "not written yet"};
}

SaveResult saveData(const SectionRecord&, const std::filesystem::path&) {
  return {false, "not written yet"};
}

}  // namespace tbeam
