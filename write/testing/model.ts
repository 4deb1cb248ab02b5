// The full recogniser model under Node, from the built font and its skeletons: the overlap templates
// and the shape templates, as the page builds them. Built once per process.
import { encodeShapes } from '../glyphShapesPlugin';
import { loadRecognizer, type RecognizerModel } from '../recognizer';
import { nodeHost } from './nodeCanvas';
import { readSkeletons } from './skeletons';

let model: Promise<RecognizerModel> | null = null;

export function testModel(): Promise<RecognizerModel> {
  if (!model) {
    const host = nodeHost();
    const shapes = encodeShapes(readSkeletons());
    model = loadRecognizer({ ...host, shapes: () => Promise.resolve(shapes) });
  }
  return model;
}
