// Stand-in until the streaming reader lands: the record types.
#pragma once
#include "export/vo_file.h"
