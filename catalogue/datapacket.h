// A catalogue file's content: the field definitions and rows of one table.
#pragma once

#include "catalogue/fielddef.h"
#include "catalogue/rowstore.h"

struct TDataPacket {
  TFieldList Fields;
  TRowStore Rows;
};
