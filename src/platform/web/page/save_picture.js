// Save picture: the picture as a PNG with its 4:3 shape (pHYs), named by the moment.
// Part of the page script (see page.cmake); the parts share one scope.

// The picture as the PNG the window saves: its own pixels, the palette as shown, with the
// pixel aspect of a 350-line mode (48:35, tall pixels) in a pHYs chunk, named by the moment.
function savePicture() {
  if (!context) return;
  var picture = page.picture();
  picture.toBlob(function (blob) {
    if (!blob) return;
    blob.arrayBuffer().then(function (bytes) {
      var png = new Uint8Array(bytes);
      if (picture.height === 350) png = withAspect(png, 48, 35);
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([png], {type: 'image/png'}));
      link.download = pictureName(new Date());
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    });
  }, 'image/png');
}

function pictureName(d) {
  var two = function (n) { return (n < 10 ? '0' : '') + n; };
  return 'quorvane-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
         two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + '.png';
}

var crcTable = null;
function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (var n = 0; n < 256; ++n) {
      var c = n;
      for (var k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  var crc = 0xffffffff;
  for (var i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// The PNG with a pHYs chunk (x and y pixels per unit, unit unknown) after its header chunk,
// which a PNG always starts with: 8 bytes of signature, then IHDR of 13 bytes in 25.
function withAspect(png, perX, perY) {
  var chunk = new Uint8Array(21);
  var view = new DataView(chunk.buffer);
  view.setUint32(0, 9);
  chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // "pHYs"
  view.setUint32(8, perX);
  view.setUint32(12, perY);
  chunk[16] = 0;
  view.setUint32(17, crc32(chunk.subarray(4, 17)));
  var at = 8 + 25;
  var out = new Uint8Array(png.length + chunk.length);
  out.set(png.subarray(0, at), 0);
  out.set(chunk, at);
  out.set(png.subarray(at), at + chunk.length);
  return out;
}
page.withAspect = withAspect;
