declare module 'virtual:velmora-glyph-shapes' {
  const data: import('./glyphShapes').ShapeData;
  export default data;
}
