#include "practice_flow.hpp"

namespace tolvane {

PracticeStore practice_store() { return {}; }

}  // namespace tolvane
