#include "responses/response_archives.h"
