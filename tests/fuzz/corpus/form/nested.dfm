object A: TFuzzForm
  object P1: TFuzzForm
    object P2: TFuzzForm
      object P3: TFuzzForm
        object P4: TFuzzForm
          object P5: TFuzzForm
end
end
end
end
end
end
