#pragma once
// PNG encoding of the charts, byte for byte what Qt's PNG writer gives, in less time.
//
// Qt hands an opaque 32-bit image to libpng with its defaults: 8-bit RGB, a pHYs chunk with the image's
// resolution, zlib's default level, and the adaptive row filter, for which libpng tries the five
// filters on every row and keeps the one with the least sum of |filtered byte| (a byte read as signed),
// the earliest of equal sums. Trying the five filters is about a third of the encoding; here the same
// sums are taken with wide vector instructions and libpng is told the filter of each row, so it
// filters and compresses once. Deflate, chunks and checksums stay libpng's and zlib's, so the file is
// the same; tests compare both encoders on charts and on images made to tie and to overflow.
#include <cstdint>
#include <optional>
#include <string>

class QImage;

// The PNG file of `imagen` as Qt's PNG writer would write it with default settings, or nothing when
// the image is of a kind this encoder leaves to Qt (not opaque 32-bit RGB, narrower or lower than 2
// pixels, with text, a colour space or no resolution). Raises Exception when libpng fails.
std::optional<std::string> CodificarPNG(const QImage& imagen);

// The filter libpng's adaptive choice gives a row of `n` bytes of 3-byte pixels, `fila`, below the row
// `encima` (zeros above the first row): 0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth.
int FiltroAdaptativoPNG(const std::uint8_t* fila, const std::uint8_t* encima, int n);
