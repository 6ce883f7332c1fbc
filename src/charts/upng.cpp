#include "charts/upng.h"

#include <csetjmp>
#include <cstdio>
#include <utility>
#include <vector>

#include <QColorSpace>
#include <QImage>
#include <png.h>

#include "num/xmatdefs.h"

namespace {

// |filtered byte| as libpng adds it up: the byte read as a signed value.
inline std::uint16_t Magnitud(int diferencia) {
  const std::uint8_t v = std::uint8_t(diferencia);
  return v < 128 ? v : std::uint16_t(256 - v);
}

// Paeth's predictor of a byte from its left (a), upper (b) and upper-left (c) neighbours.
inline std::int16_t Paeth(std::int16_t a, std::int16_t b, std::int16_t c) {
  const std::int16_t da = std::int16_t(b - c), db = std::int16_t(a - c), dc = std::int16_t(da + db);
  const std::int16_t pa = da < 0 ? std::int16_t(-da) : da, pb = db < 0 ? std::int16_t(-db) : db,
                     pc = dc < 0 ? std::int16_t(-dc) : dc;
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

constexpr int kBytesPorPixel = 3;

} // namespace

__attribute__((target_clones("avx2", "default"))) int FiltroAdaptativoPNG(const std::uint8_t* fila,
                                                                          const std::uint8_t* encima, int n) {
  // The five sums, filter by filter in libpng's order.
  std::uint32_t s[5] = {0, 0, 0, 0, 0};
  // The first pixel has no left neighbour (0): Sub is None, Paeth predicts from above.
  for (int i = 0; i < kBytesPorPixel && i < n; ++i) {
    const int v = fila[i], b = encima[i];
    s[0] += Magnitud(v);
    s[1] += Magnitud(v);
    s[2] += Magnitud(v - b);
    s[3] += Magnitud(v - (b >> 1));
    s[4] += Magnitud(v - b);
  }
  // The rest in blocks whose 16-bit partial sums cannot overflow (at most 128 per byte).
  const std::uint8_t *izq = fila, *arribaIzq = encima;
  const std::uint8_t *x = fila + kBytesPorPixel, *arriba = encima + kBytesPorPixel;
  const int m = n - kBytesPorPixel;
  for (int inicio = 0; inicio < m; inicio += 256) {
    const int fin = inicio + 256 < m ? inicio + 256 : m;
    std::uint16_t u0 = 0, u1 = 0, u2 = 0, u3 = 0, u4 = 0;
    for (int i = inicio; i < fin; ++i) {
      const std::int16_t a = izq[i], b = arriba[i], c = arribaIzq[i], v = x[i];
      u0 = std::uint16_t(u0 + Magnitud(v));
      u1 = std::uint16_t(u1 + Magnitud(v - a));
      u2 = std::uint16_t(u2 + Magnitud(v - b));
      u3 = std::uint16_t(u3 + Magnitud(v - ((a + b) >> 1)));
      u4 = std::uint16_t(u4 + Magnitud(v - Paeth(a, b, c)));
    }
    s[0] += u0;
    s[1] += u1;
    s[2] += u2;
    s[3] += u3;
    s[4] += u4;
  }
  int elegido = 0;
  for (int k = 1; k < 5; ++k)
    if (s[k] < s[elegido]) elegido = k;
  return elegido;
}

namespace {

// What libpng writes goes to `bytes`; a failed append is reported back to libpng as its error.
struct TSalidaPNG {
  std::string bytes;
  char error[200] = "";
};

void Escribir(png_structp png, png_bytep datos, size_t n) {
  auto* salida = static_cast<TSalidaPNG*>(png_get_io_ptr(png));
  bool falta = false;
  try {
    salida->bytes.append(reinterpret_cast<const char*>(datos), n);
  } catch (...) {
    falta = true;
  }
  if (falta) png_error(png, "sin memoria para la imagen codificada");
}

void Vaciar(png_structp) {}

void ErrorPNG(png_structp png, png_const_charp mensaje) {
  auto* salida = static_cast<TSalidaPNG*>(png_get_error_ptr(png));
  std::snprintf(salida->error, sizeof salida->error, "%s", mensaje);
  png_longjmp(png, 1);
}

void AvisoPNG(png_structp, png_const_charp) {}

// The encoding proper. libpng's errors come back here by longjmp, so this frame holds nothing with a
// destructor: the rows' buffer (two rows of RGB bytes) and the output belong to the caller.
bool Codificar(const QImage& imagen, TSalidaPNG& salida, std::uint8_t* filas) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &salida, ErrorPNG, AvisoPNG);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const int ancho = imagen.width(), alto = imagen.height(), n = ancho * kBytesPorPixel;
  png_set_write_fn(png, &salida, Escribir, Vaciar);
  png_set_IHDR(png, info, png_uint_32(ancho), png_uint_32(alto), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, png_uint_32(imagen.dotsPerMeterX()), png_uint_32(imagen.dotsPerMeterY()),
               PNG_RESOLUTION_METER);
  png_write_info(png, info);
  static constexpr int kBandera[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                                      PNG_FILTER_PAETH};
  std::uint8_t* fila = filas;
  std::uint8_t* encima = filas + n;
  for (int y = 0; y < alto; ++y) {
    const QRgb* pixeles = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
    for (int i = 0; i < ancho; ++i) {
      fila[3 * i] = std::uint8_t(qRed(pixeles[i]));
      fila[3 * i + 1] = std::uint8_t(qGreen(pixeles[i]));
      fila[3 * i + 2] = std::uint8_t(qBlue(pixeles[i]));
    }
    // The first row keeps libpng's own choice: the filters it is started with decide whether it keeps
    // the row above at all.
    if (y > 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, kBandera[FiltroAdaptativoPNG(fila, encima, n)]);
    png_write_row(png, fila);
    std::swap(fila, encima);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

std::optional<std::string> CodificarPNG(const QImage& imagen) {
  if (imagen.format() != QImage::Format_RGB32 || imagen.width() < 2 || imagen.height() < 2 ||
      !imagen.textKeys().isEmpty() || imagen.colorSpace().isValid() || imagen.dotsPerMeterX() <= 0 ||
      imagen.dotsPerMeterY() <= 0 || !imagen.offset().isNull())
    return std::nullopt;
  TSalidaPNG salida;
  std::vector<std::uint8_t> filas(2 * size_t(imagen.width()) * kBytesPorPixel);
  if (!Codificar(imagen, salida, filas.data()))
    throw Exception(std::string("No se puede codificar la imagen PNG: ") +
                    (salida.error[0] ? salida.error : "libpng no pudo empezar"));
  return std::move(salida.bytes);
}
