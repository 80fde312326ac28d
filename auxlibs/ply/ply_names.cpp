/*
 * Turns the reader's numeric codes into the spelling of their enumerators, through three
 * independent switches that share no state. Each result is a string literal, so it stays valid for
 * the whole run and must not be freed. A code without a case gives "?" rather than null, so the
 * result can be printed without a test.
 */
#include "ply_names.h"

#include "ply.h"

// The parameter is a plain int, so compilers do not warn of an enumerator without a case; a new
// code prints as "?" until it is added here.
const char* PlyErrorName(int error) {
    switch (error) {
        case NNP_READ_OK:
            return "NNP_READ_OK";
        case NNP_OPEN_FAILED:
            return "NNP_OPEN_FAILED";
        case NNP_NOT_PLY:
            return "NNP_NOT_PLY";
        case NNP_BAD_FORMAT:
            return "NNP_BAD_FORMAT";
        default:
            return "?";
    }
}

// NNP_UNKNOWN_TYPE is a code with a name of its own, unlike "?". NNP_LIST_OTHER covers many pairs
// of count and item types; to tell them apart, pass the property's countType and itemType here as
// well.
const char* PlyTypeName(int type) {
    switch (type) {
        case NNP_UNKNOWN_TYPE:
            return "NNP_UNKNOWN_TYPE";
        case NNP_FLOAT:
            return "NNP_FLOAT";
        case NNP_DOUBLE:
            return "NNP_DOUBLE";
        case NNP_CHAR:
            return "NNP_CHAR";
        case NNP_SHORT:
            return "NNP_SHORT";
        case NNP_INT:
            return "NNP_INT";
        case NNP_UCHAR:
            return "NNP_UCHAR";
        case NNP_USHORT:
            return "NNP_USHORT";
        case NNP_UINT:
            return "NNP_UINT";
        case NNP_LIST_UCHAR_UINT:
            return "NNP_LIST_UCHAR_UINT";
        case NNP_LIST_CHAR_UINT:
            return "NNP_LIST_CHAR_UINT";
        case NNP_LIST_UCHAR_INT:
            return "NNP_LIST_UCHAR_INT";
        case NNP_LIST_CHAR_INT:
            return "NNP_LIST_CHAR_INT";
        case NNP_LIST_OTHER:
            return "NNP_LIST_OTHER";
        default:
            return "?";
    }
}

// Expects one entity, not a mask of several as MergeComponents gathers. Columns x, y and z give
// the three single position names, the property merged from them NNP_POSITION.
const char* PlyEntityName(int entity) {
    switch (entity) {
        case NNP_OTHER:
            return "NNP_OTHER";
        case NNP_POSITION_X:
            return "NNP_POSITION_X";
        case NNP_POSITION_Y:
            return "NNP_POSITION_Y";
        case NNP_POSITION_Z:
            return "NNP_POSITION_Z";
        case NNP_POSITION:
            return "NNP_POSITION";
        case NNP_NORMAL_X:
            return "NNP_NORMAL_X";
        case NNP_NORMAL_Y:
            return "NNP_NORMAL_Y";
        case NNP_NORMAL_Z:
            return "NNP_NORMAL_Z";
        case NNP_NORMAL:
            return "NNP_NORMAL";
        case NNP_COLOR_RED:
            return "NNP_COLOR_RED";
        case NNP_COLOR_GREEN:
            return "NNP_COLOR_GREEN";
        case NNP_COLOR_BLUE:
            return "NNP_COLOR_BLUE";
        case NNP_COLOR_ALPHA:
            return "NNP_COLOR_ALPHA";
        case NNP_COLOR_RGB:
            return "NNP_COLOR_RGB";
        case NNP_COLOR_RGBA:
            return "NNP_COLOR_RGBA";
        case NNP_RADIUS:
            return "NNP_RADIUS";
        case NNP_SCALE:
            return "NNP_SCALE";
        case NNP_QUALITY:
            return "NNP_QUALITY";
        case NNP_REFLECTANCE:
            return "NNP_REFLECTANCE";
        case NNP_VERTEX_INDICES:
            return "NNP_VERTEX_INDICES";
        default:
            return "?";
    }
}
