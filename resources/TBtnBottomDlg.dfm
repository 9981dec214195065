object BtnBottomDlg: TBtnBottomDlg
  BorderStyle = bsDialog
  Caption = 'Properties of Brindlow'
  ClientHeight = 117
  ClientWidth = 318
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 11
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 318
    Height = 66
    Align = alTop
    BevelInner = bvLowered
    BevelOuter = bvNone
    object Label1: TLabel
      Left = 42
      Top = 26
      Width = 123
      Height = 11
      Caption = 'check swap file size every'
    end
    object LAbel2: TLabel
      Left = 258
      Top = 26
      Width = 13
      Height = 11
      Caption = 'ms'
    end
    object SpinEdit1: TSpinEdit
      Left = 197
      Top = 22
      Width = 53
      Height = 26
      Increment = 500
      MaxLength = 5
      MaxValue = 10000
      Value = 1000
    end
  end
  object Button1: TButton
    Left = 81
    Top = 73
    Width = 65
    Height = 29
    Caption = '&OK'
    ModalResult = 1
  end
  object Button2: TButton
    Left = 171
    Top = 73
    Width = 65
    Height = 29
    Caption = '&Cancel'
    ModalResult = 2
  end
end
