#include "Satlist.h"

namespace chanbase {

template class CKeyedList<SatTraits>;

}  // namespace chanbase
