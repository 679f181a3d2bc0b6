#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes a baseline JPEG held in memory. On any failure returns a null QImage and sets Error to one line
// that says what is wrong; never ends the process. Pictures larger than MaximumSize are refused before decoding.
//
// Accepted: sequential Huffman-coded pictures with three 8-bit components (YCbCr or RGB). The result is a
// Format_RGB888 image. Refused with an error: grey or four-component pictures, progressive or arithmetic-coded
// pictures, and any stream that libjpeg finds damaged, including one that ends early.
QImage DecodeJpeg(const QByteArray& Data, QSize MaximumSize, QString& Error);
