// One call that puts every game class's class-wide state back to its process-start values (tests).
#pragma once

namespace trubelix {

/// Calls the ResetStatics of every game class with class-wide state. Tests only.
void ResetAllGameStatics();

}  // namespace trubelix
