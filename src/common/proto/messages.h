// Every message of the packages `common` and `query`.
#pragma once

#include "common/proto/messages_common.h"
#include "common/proto/messages_query.h"
