// The editor's "Try a sample": a full database, every slot of the three
// regions used, with readable names; also the data of its benchmark.
#ifndef CHANBASE_WEB_FULLSAMPLE_H_
#define CHANBASE_WEB_FULLSAMPLE_H_

#include "DbImage.h"

namespace chanbase_web {

chanbase_image::DbImage FullSample();

}  // namespace chanbase_web

#endif  // CHANBASE_WEB_FULLSAMPLE_H_
