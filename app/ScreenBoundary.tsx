import { Component, type ComponentChildren } from 'preact';
import type { Strings } from './strings';

interface Props {
  L: Strings;
  /** Leaves the failed screen for Docs. */
  onDocs: () => void;
  children: ComponentChildren;
}

/**
 * Holds a screen that throws while drawing: in its place a short message and a way back to Docs. The
 * rest of the frame and the stores go on as they were. The app root gives it a new key for each
 * screen, so every screen is tried afresh when it is opened again.
 */
export class ScreenBoundary extends Component<Props, { failed: boolean }> {
  override state = { failed: false };

  override componentDidCatch(): void {
    this.setState({ failed: true });
  }

  override render() {
    const { L, onDocs, children } = this.props;
    if (!this.state.failed) return children;
    return (
      <div class="screen screen-failed" role="alert">
        <p class="screen-failed-text">{L.screenFailed}</p>
        <button type="button" class="small-btn screen-failed-back" onClick={onDocs}>
          {L.backToDocs}
        </button>
      </div>
    );
  }
}
