// Every library template in full for every element type it serves, so that each member is
// compiled whether or not the tool calls it.
#include "array.h"
#include "borders.h"
#include "imagelayer.h"
#include "lpixel.h"
#include "winit.h"

template class Reference<vZ2, ArrayInfo<vZ2>>;
template class Reference<unsigned char, ArrayInfo<unsigned char>>;
template class Reference<float, ArrayInfo<float>>;
template class Reference<int, ArrayInfo<int>>;

template class Array<vZ2>;
template class Array<unsigned char>;
template class Array<float>;
template class Array<int>;

template class Layer<unsigned char>;
template class Layer<float>;
template class ImageLayer<unsigned char>;
template class ImageLayer<float>;
template class LPixel<unsigned char>;
template class LPixel<float>;
template class WinIterator<unsigned char>;
template class WinIterator<float>;
template class LBorder<unsigned char>;
template class LBorder<float>;
template class ImlBorder<unsigned char>;
template class ImlBorder<float>;
