#include "records/font.h"

const ByteArray& t_FontIdentifier()
{
    // A function-local constant is built once, thread-safely, on first use.
    static const ByteArray identifier = bytesof("kpfn");
    return identifier;
}

t_Font t_EmptyFont()
{
    t_Font font;
    font.HeaderSize = 16;
    font.Identifier = t_FontIdentifier();
    return font;
}
